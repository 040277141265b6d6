// The value-history graph on an OpenGL canvas: a gauge host whose only content is the canvas, and the
// canvas that keeps the history, options and hot keys and draws the whole graph on every paint.
#pragma once

#include "common/Logger.h"
#include "opengl/GLCanvas2D.h"
#include "opengl/OpenGLDrawer.h"
#include "widgets/QuorOpenGLWidget.h"
#include "widgets/gauges/HotKeyDefaults.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"

#include <memory>
#include <vector>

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
    /// How many frames values asked for (a value that moves nothing asks for none).
    unsigned long GetValueFrames() const { return m_valueFrames; }

private:
    void LoadSettings();
    void SaveSettings();
    void refreshHost();
    /// Notes what a frame of the current history shows (the visible part of the trace and the three value
    /// texts); false when that is what the last value already asked to be shown.
    bool takeShownScene(const QUORGaugeDesc* desc);
    void setFontSize(const wxString& element);
    double yOf(double v) const;

    bool m_initialised = false;
    std::unique_ptr<OpenGLDrawer> m_drawer;
    GraphHistory m_history;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    bool m_help = false;
    wxVariantHashHash m_fontSizes;
    Host* m_host = nullptr;
    std::vector<double> m_shownTrace;
    wxString m_shownTexts;
    bool m_shownTraceDrawn = false;
    unsigned long m_valueFrames = 0;
};
