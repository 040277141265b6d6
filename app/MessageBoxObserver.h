// An observer that shows each text line in a plain message box.
#pragma once

#include "common/Observable.h"

class MessageBoxObserver : public ObserverBase
{
public:
    void notify(int) override {}
    void notify(int, int) override {}
    void notify(const wxString& text) override;
    void Init(const wxString&, const wxString&, int) override {}
};
