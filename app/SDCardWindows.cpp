/*
 * Connects the SD-card code to the main window by installing the maker of the logging director and
 * registering three window openers by name. Each opener finds the controller through the parent
 * window, returns silently without one, and otherwise ends in a modal SDCardDialog. The dialogs
 * get the same firmware, model and configuration data and differ in the last argument, which is
 * either the connected device controller or an SDImageHandler on an image file.
 */
#include "app/SDCardWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/SDCardDirectorIF.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "sdcard/SDImageHandler.h"
#include "sdcard/ui/SDCardDialog.h"
#include "sdcard/ui/SDCardDirector.h"
#include "sdcard/ui/SDCardSaveDialog.h"

#include <wx/filedlg.h>

namespace {

// Adapts SDCardDirector to the interface: it owns one and forwards each call to it.
class Director : public SDCardDirectorIF
{
public:
    Director(wxWindow* parent, QuorDeviceController* device) : m_director(parent, device) {}
    void startLog() override { m_director.startLog(); }
    void stopLog() override { m_director.stopLog(); }
    bool erase() override { return m_director.erase(); }
    void setTeller(std::function<void(const wxString&, bool)> teller) override
    {
        m_director.setTeller(std::move(teller));
    }

private:
    SDCardDirector m_director;
};

// Null when no object has that name or it is of another type. It is looked up anew for each
// dialog, so a model exchanged in the meantime is picked up.
STDataModelBase* viewerModel()
{
    return dynamic_cast<STDataModelBase*>(QuorContextHelper::getObject("STDataModelBase"));
}

} // namespace

void RegisterSDCardWindows()
{
    SDCardDirectorIF::SetMaker(
        [](wxWindow* parent, QuorDeviceController* device) -> std::unique_ptr<SDCardDirectorIF> {
            // Gives the same null as a missing maker, so callers of Create have one case to
            // handle.
            if (!device)
                return nullptr;
            return std::make_unique<Director>(parent, device);
        });

    // The overview of the connected ECU's card.
    WindowRegistry::Register("SD Card log", [](wxWindow* parent, int) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        // This overview reads from the ECU, so it needs a device controller too; the two image
        // windows below do without.
        if (!controller || !controller->getDeviceController())
            return;
        SDCardDialog dialog(parent, controller->getFirmwareInfo(), viewerModel(), controller->getConfigData(),
                            controller->getDeviceController());
        dialog.ShowModal();
    });

    // The overview of a card image the user picks.
    WindowRegistry::Register("Open image file", [](wxWindow* parent, int) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        if (!controller)
            return;
        wxFileDialog choose(parent, "Choose SD Card image file", DirHelper::GetPath(DH_WORKDIR, true), "",
                            "Card images (*.raw;*.img)|*.raw;*.img|All files (*)|*",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (choose.ShowModal() != wxID_OK)
            return;
        SDCardDialog dialog(parent, controller->getFirmwareInfo(), viewerModel(), controller->getConfigData(),
                            new SDImageHandler(choose.GetPath()));
        dialog.ShowModal();
    });

    // A card in this PC's card reader copied into an image, then shown like an image file.
    WindowRegistry::Register("SD Card Reader", [](wxWindow* parent, int) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        if (!controller)
            return;
        wxString image;
        {
            // The block destroys the reader dialog before the overview opens, which is why the
            // file name is copied out first.
            SDCardSaveDialog reader(parent);
            // Only the result 1 leads on to the overview.
            if (reader.ShowModal() != 1)
                return;
            image = reader.m_imageFileName;
        }
        SDCardDialog dialog(parent, controller->getFirmwareInfo(), viewerModel(), controller->getConfigData(),
                            new SDImageHandler(image));
        dialog.ShowModal();
    });
}
