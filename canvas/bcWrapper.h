// A window object without a native window that stands for one bitmap-canvas widget in framework sizers:
// it answers size, position, shown and enabled from the widget and hands the sizer's geometry back to it.
#pragma once

#include <wx/window.h>

class BitmapCanvasWidgetBase;

class bcWrapper : public wxWindow
{
public:
    /// A wrapper without a widget, for creation by class name.
    bcWrapper();
    /// Registers itself as the widget's wrapper; the widget deletes it.
    explicit bcWrapper(BitmapCanvasWidgetBase* widget);
    ~bcWrapper() override;

    BitmapCanvasWidgetBase* GetWidget() const { return m_widget; }
    /// Called by the widget's destructor, which deletes the wrapper next.
    void ForgetWidget() { m_widget = nullptr; }

    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    bool IsShown() const override;
    bool IsThisEnabled() const override;

protected:
    void DoGetPosition(int* x, int* y) const override;
    void DoGetSize(int* width, int* height) const override;
    void DoGetClientSize(int* width, int* height) const override;
    wxSize DoGetBestSize() const override;
    wxSize DoGetBestClientSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;
    void DoSetClientSize(int width, int height) override;
    void DoMoveWindow(int x, int y, int width, int height) override;
    /// The wrapper has no native window to place: its widget lies in the client area of the host window,
    /// which the display places on the screen.
    void DoClientToScreen(int* x, int* y) const override;
    void DoScreenToClient(int* x, int* y) const override;

private:
    BitmapCanvasWidgetBase* m_widget = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcWrapper);
};
