#include "canvas/bcWrapper.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/wxVariantHelper.h"

wxIMPLEMENT_DYNAMIC_CLASS(bcWrapper, wxWindow);

bcWrapper::bcWrapper() = default;

bcWrapper::bcWrapper(BitmapCanvasWidgetBase* widget) : m_widget(widget)
{
    if (m_widget)
        m_widget->m_wrapper = this;
}

bcWrapper::~bcWrapper()
{
    // A sizer that deletes its windows deletes the wrapper first; the widget must not keep it then.
    if (m_widget && m_widget->m_wrapper == this)
        m_widget->m_wrapper = nullptr;
}

bool bcWrapper::Show(bool show)
{
    if (m_widget)
        m_widget->Show(show);
    return true;
}

bool bcWrapper::Enable(bool enable)
{
    if (m_widget)
        m_widget->Enable(enable);
    return true;
}

bool bcWrapper::IsShown() const
{
    return m_widget && m_widget->IsShown();
}

bool bcWrapper::IsThisEnabled() const
{
    return m_widget && m_widget->IsEnabled();
}

void bcWrapper::DoGetPosition(int* x, int* y) const
{
    const wxPoint pos = m_widget ? m_widget->GetPosition().Ceil() : wxPoint(0, 0);
    if (x)
        *x = pos.x;
    if (y)
        *y = pos.y;
}

void bcWrapper::DoGetSize(int* width, int* height) const
{
    const wxSize size = m_widget ? m_widget->GetSize().Ceil() : wxSize(0, 0);
    if (width)
        *width = size.x;
    if (height)
        *height = size.y;
}

void bcWrapper::DoGetClientSize(int* width, int* height) const
{
    DoGetSize(width, height);
}

wxSize bcWrapper::DoGetBestSize() const
{
    // Sizers ask the best size for the minimum; the widget's own size is what it needs.
    return m_widget ? m_widget->GetSize().Ceil() : wxSize(0, 0);
}

wxSize bcWrapper::DoGetBestClientSize() const
{
    return wxDefaultSize;
}

void bcWrapper::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    if (!m_widget)
        return;
    const wxPoint oldPos = m_widget->GetPosition().Ceil();
    const wxSize oldSize = m_widget->GetSize().Ceil();
    if (BitmapCanvasParentBase* host = m_widget->GetParent())
        host->AddRefreshRect(m_widget->GetRect());
    m_widget->SetProperty(BCW_SIZE, wxRealSize(width, height), false);
    m_widget->SetProperty(BCW_POSITION, wxRealPointEx(x, y), false);
    const bool sizeChanged = oldSize != wxSize(width, height);
    if (!sizeChanged && oldPos == wxPoint(x, y))
        return;
    if (GetAutoLayout())
        Layout();
    m_widget->Refresh(sizeChanged);
}

void bcWrapper::DoSetClientSize(int width, int height)
{
    if (!m_widget)
        return;
    const wxSize oldSize = m_widget->GetSize().Ceil();
    if (BitmapCanvasParentBase* host = m_widget->GetParent())
        host->AddRefreshRect(m_widget->GetRect());
    m_widget->SetProperty(BCW_SIZE, wxRealSize(width, height), false);
    if (oldSize == wxSize(width, height))
        return;
    if (GetAutoLayout())
        Layout();
    m_widget->Refresh(true);
}

void bcWrapper::DoMoveWindow(int x, int y, int width, int height)
{
    DoSetSize(x, y, width, height, wxSIZE_AUTO);
}

void bcWrapper::DoClientToScreen(int* x, int* y) const
{
    const wxPoint pos = m_widget ? m_widget->GetPosition().Ceil() : wxPoint(0, 0);
    if (x)
        *x += pos.x;
    if (y)
        *y += pos.y;
    if (wxWindow* host = m_widget ? m_widget->GetWindowParent() : nullptr)
        host->ClientToScreen(x, y);
}

void bcWrapper::DoScreenToClient(int* x, int* y) const
{
    if (wxWindow* host = m_widget ? m_widget->GetWindowParent() : nullptr)
        host->ScreenToClient(x, y);
    const wxPoint pos = m_widget ? m_widget->GetPosition().Ceil() : wxPoint(0, 0);
    if (x)
        *x -= pos.x;
    if (y)
        *y -= pos.y;
}
