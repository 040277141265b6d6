#include "dialogs/core/Table3DFrame.h"

#include "dialogs/core/UserDialogFrameBase.h"
#include "parsers/EditorDescs.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table/TableEditorController.h"

namespace {
// The button rows of a table frame: a mapped table remaps, a 3-D view imports nothing.
constexpr int ButtonsTable = 3223;
constexpr int ButtonsNoImport = 3095;
constexpr int ButtonsTableMapper = 3255;

int buttonsFor(const QuorTableDesc& view)
{
    if (view.useTableMapper)
        return ButtonsTableMapper;
    return view.is3D ? ButtonsNoImport : ButtonsTable;
}
} // namespace

wxWindow* OpenTable3DFrame(const Table3DFrameRequest& request)
{
    if (!request.owner || !request.view)
        return nullptr;
    auto* frame = new UserDialogFrameBase(request.owner, nullptr, nullptr);
    TableEditor* editor =
        TableEditor::newInstance(frame, request.view->name, request.stData, request.rtData,
                                 request.description, request.groups, request.descs, request.dialogs);
    frame->addControlPanel(editor, buttonsFor(*request.view));
    frame->setLayout(request.view->title);
    if (request.view->is3D)
    {
        // The view draws for a square window; a fixed size keeps it so.
        frame->SetWindowStyleFlag(wxCAPTION | wxMINIMIZE_BOX | wxSYSTEM_MENU | wxCLOSE_BOX);
        const wxSize size(600, 600);
        frame->SetSizeHints(size, size);
        frame->SetSize(size);
        frame->Centre(wxBOTH);
    }
    return frame;
}
