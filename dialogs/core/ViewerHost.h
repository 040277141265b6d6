// What a configuration field asks of the dialog that holds it: show or hide its row, check the dialog.
#pragma once

class wxWindow;

class ViewerHost
{
public:
    virtual ~ViewerHost() = default;
    /// Shows or hides every item of the control's row and lays the dialog out again.
    virtual void ShowRow(bool show, wxWindow* control) = 0;
    /// Runs the dialog's configuration validator over the edited configuration, when it has one.
    virtual void Revalidate() = 0;
};
