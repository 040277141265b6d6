/*
 * Creates the window shared by the grids and brackets batch updates, with the hooks called while
 * the batch kind is set.
 */
#include "widgets/table/TableEditorIF.h"

TableEditorControlBase::TableEditorControlBase(wxWindow* parent, int id, wxPoint const& pos,
                                               wxSize const& size, int style)
{
    wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxControlNameStr);
}

bool TableEditorControlBase::Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size,
                                    int style)
{
    wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxControlNameStr);
    return true;
}

void TableEditorControlBase::BeginBatchUpdate(int kind)
{
    // Set before the hook, so the hook can read the kind.
    m_batchKind = kind;
    OnBeginBatchUpdate();
}

void TableEditorControlBase::EndBatchUpdate()
{
    // The hook runs before the reset to 1, so it still sees the kind that is ending, such as 4.
    OnEndBatchUpdate();
    m_batchKind = 1;
}

TableEditorBatchUpdater::TableEditorBatchUpdater(TableEditorControlBase* control, int kind)
    : m_control(control)
{
    if (m_control)
        m_control->BeginBatchUpdate(kind);
}

TableEditorBatchUpdater::~TableEditorBatchUpdater()
{
    if (m_control)
        m_control->EndBatchUpdate();
}
