// The gauge host of an OpenGL view: a dashboard item whose only content is one GL canvas; size, value
// and redraw requests go on to the view. The history graph and the 3-D table are both carried by it.
#pragma once

#include "common/Logger.h"
#include "opengl/GLCanvasBase.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/sizer.h>

/// An OpenGL view that a gauge host carries.
class OpenGLWidgetBase
{
public:
    virtual ~OpenGLWidgetBase() = default;
    virtual wxRegion GetShape() = 0;
    virtual wxRegion GetBorderRegion() = 0;
    virtual void UpdateSize() = 0;
    virtual void setSize(int width, int height) = 0;
    virtual void SetValue(double value) = 0;
    virtual void RedrawWidget() = 0;
    virtual void SetInitialSize(const wxSize& size) = 0;
    /// Called by the host while it is still whole, before its own base goes: the view stores what it
    /// keeps through the host and lets go of it.
    virtual void ReleaseHost() {}
};

/// A gauge whose content is one OpenGL view of type T (an `OpenGLWidgetBase` and a `GLCanvasBase`).
template <class T> class QuorOpenGLWidget : public QuorWidgetBase
{
public:
    QuorOpenGLWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                     GaugeProperties& record)
    {
        CreateWidget(parent, id, groups, descs, record);
        m_canvas = new T(this, -1, wxDefaultPosition, wxDefaultSize, 0);
        m_canvas->SetInitialSize(wxSize(record.m_width, record.m_height));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        if (auto* canvas = dynamic_cast<GLCanvasBase*>(m_canvas))
            sizer->Add(canvas, 1, wxEXPAND, 0);
        else
            LOG_HERE("Cannot cast widget!");
        SetSizer(sizer);
        sizer->Fit(this);
    }
    ~QuorOpenGLWidget() override
    {
        if (m_canvas)
            m_canvas->ReleaseHost();
    }

    void SetNewTheme(WidgetThemeTable* theme) override
    {
        m_theme = theme;
        Refresh(false);
    }
    void UpdateSize() override { m_canvas->UpdateSize(); }
    void setSize(int width, int height) override { m_canvas->setSize(width, height); }
    void RedrawWidget() override { m_canvas->RedrawWidget(); }
    wxRegion GetShape() override { return m_canvas->GetShape(); }
    wxRegion GetBorderRegion() override { return m_canvas->GetBorderRegion(); }
    void SetValue(double value) override { m_canvas->SetValue(value); }

    T* GetCanvas() const { return m_canvas; }
    WidgetThemeTable* GetTheme() const { return m_theme; }
    bool InEditMode() const { return IsEditMode(); }

private:
    T* m_canvas = nullptr;
};
