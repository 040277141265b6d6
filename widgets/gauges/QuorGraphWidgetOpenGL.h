// The value-history graph on an OpenGL canvas: a gauge host whose only content is the canvas, and the
// canvas that keeps the history, options and hot keys and draws the whole graph on every paint.
#pragma once

#include "common/Logger.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/GLCanvas2D.h"
#include "widgets/gauges/HotKeyDefaults.h"
#include "widgets/gauges/OpenGLDrawer.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"

#include <wx/sizer.h>

#include <memory>

/// An OpenGL canvas that a gauge host carries.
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
    /// Called by the host while it is still whole, before its own base goes: the canvas stores what it
    /// keeps through the host and lets go of it.
    virtual void ReleaseHost() {}
};

class OpenGLWidgetBase2D : public OpenGLWidgetBase, public GLCanvas2D
{
public:
    OpenGLWidgetBase2D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name = "GLCanvas2D")
        : GLCanvas2D(parent, id, pos, size, style, name)
    {
    }
    void SetInitialSize(const wxSize& size) override { GLCanvas2D::SetInitialSize(size); }
};

/// A gauge whose content is one OpenGL canvas of type T; requests go on to the canvas.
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

class QuorGraphWidgetOpenGL : public OpenGLWidgetBase2D
{
public:
    using Host = QuorOpenGLWidget<QuorGraphWidgetOpenGL>;

    QuorGraphWidgetOpenGL(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~QuorGraphWidgetOpenGL() override;

    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void UpdateSize() override;
    void setSize(int, int) override { refreshHost(); }
    void SetValue(double value) override;
    void RedrawWidget() override { refreshHost(); }
    void ReleaseHost() override;
    void Render() override;
    void OnSize(wxSizeEvent& event) override;

    void OnMouseEvents(wxMouseEvent& event);
    void OnCharEvents(wxKeyEvent& event);

    bool IsInitialised() const { return m_initialised; }
    const GraphHistory& GetHistory() const { return m_history; }
    bool IsHelpShown() const { return m_help; }
    wxVariantHashHash& GetFontSizes() { return m_fontSizes; }
    Host* GetHost() const { return m_host; }
    OpenGLDrawer* GetDrawer() const { return m_drawer.get(); }

private:
    void LoadSettings();
    void SaveSettings();
    void refreshHost();
    void setFontSize(const wxString& element);
    double yOf(double v) const;

    bool m_initialised = false;
    std::unique_ptr<OpenGLDrawer> m_drawer;
    GraphHistory m_history;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    bool m_help = false;
    wxVariantHashHash m_fontSizes;
    Host* m_host = nullptr;
};
