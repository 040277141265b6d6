// The hook through which a realtime gauge opens the gauge-descriptor editor: the interface the control
// base knows, and the concrete hook whose dialog the descriptor subsystem registers at start-up.
#pragma once

#include <functional>

class QUORGaugeDesc;
class QuorWidgetBase;

class QuorWidgetBaseEditorBase
{
public:
    virtual ~QuorWidgetBaseEditorBase() = default;
    /// Opens the descriptor editor of the hook's gauge for the descriptor (null allowed).
    virtual int ShowEditor(QUORGaugeDesc* desc) = 0;
};

class QuorWidgetBaseEditor : public QuorWidgetBaseEditorBase
{
public:
    /// Opens the editor dialog without blocking.
    using Opener = std::function<void(QuorWidgetBase* widget, QUORGaugeDesc* desc)>;

    explicit QuorWidgetBaseEditor(QuorWidgetBase* widget) : m_widget(widget) {}

    /// 1 once the editor was asked to open; -1 when the hook has no gauge or no editor is registered.
    int ShowEditor(QUORGaugeDesc* desc) override;

    /// Registers the dialog opener (the descriptor subsystem does at start-up); returns the previous one.
    static Opener SetOpener(Opener opener);

private:
    QuorWidgetBase* m_widget;
};
