#include "widgets/table/QuorOpenGLTable3D.h"

#include "common/Logger.h"

#include <wx/sizer.h>

QuorOpenGLTable3D::QuorOpenGLTable3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : GLCanvas3D(parent, id, pos, size, style, "GLCanvas3D")
{
}

QuorOpenGLTable3DWidget::QuorOpenGLTable3DWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                                 GaugeDescManager* descs, GaugeProperties& record)
{
    CreateWidget(parent, id, groups, descs, record);
    m_glWidget = new QuorOpenGLTable3D(this, -1, wxDefaultPosition, wxDefaultSize, 0);
    m_glWidget->SetInitialSize(wxSize(record.m_width, record.m_height));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (auto* canvas = dynamic_cast<GLCanvas3D*>(m_glWidget))
        sizer->Add(canvas, 1, wxEXPAND, 0);
    else
        LOG_HERE("Cannot cast widget!");
    SetSizer(sizer);
    sizer->Fit(this);
}

void QuorOpenGLTable3DWidget::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    Refresh(false);
}
