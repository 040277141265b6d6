// Jobs that run a step of another object on a worker thread: its own `process()`, or a chosen member
// function, optionally with a property bag.
#pragma once

#include "common/ProcessBase.h"
#include "common/wxVariantHash.h"

/// Runs the owner's `bool process()` (true = call again) as the step. Owns nothing.
template <class T> class ThreadProcess : public ProcessBase
{
public:
    explicit ThreadProcess(T* owner) : m_owner(owner) {}
    ~ThreadProcess() override { stopForDestruction(); }
    bool process() override { return m_owner->process(); }

private:
    T* m_owner;
};

/// Runs a member function of the owner as the step: a plain one, or one that receives the bag this
/// process holds, on every call. The member function may be virtual.
template <class T> class ThreadProcessFunc : public ProcessBase
{
public:
    using PlainStep = bool (T::*)();
    using BagStep = bool (T::*)(const wxVariantHash&);

    ThreadProcessFunc(T* owner, PlainStep step) : m_owner(owner), m_plain(step) {}
    ThreadProcessFunc(T* owner, BagStep step, const wxVariantHash& argument)
        : m_owner(owner), m_bag(step), m_argument(argument), m_useBag(true)
    {
    }

    ~ThreadProcessFunc() override { stopForDestruction(); }

    bool process() override { return m_useBag ? (m_owner->*m_bag)(m_argument) : (m_owner->*m_plain)(); }

private:
    T* m_owner;
    PlainStep m_plain = nullptr;
    BagStep m_bag = nullptr;
    wxVariantHash m_argument;
    bool m_useBag = false;
};
