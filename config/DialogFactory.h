// Named factories of settings panels: the preferences dialog asks for a factory by the name in its
// description and embeds the panel it makes, without linking the panel's module.
#pragma once
#include "common/QuorContext.h"
#include "common/wxVariantHash.h"

#include <functional>
#include <map>

class wxWindow;
class QuorConfigPanelBase;

class DialogFactoryBase
{
public:
    explicit DialogFactoryBase(QuorContext* context) : m_context(context) {}
    virtual ~DialogFactoryBase() = default;
    /// A new panel owned by the caller, or null.
    virtual QuorConfigPanelBase* CreateDialog(wxWindow* parent, wxVariantHash& params) = 0;

protected:
    QuorContext* m_context;
};

/// The "Communications" factory: "type" names the panel; the panel modules register how to make it.
class CommsDialogFactory : public DialogFactoryBase
{
public:
    using PanelMaker = std::function<QuorConfigPanelBase*(wxWindow* parent, wxObject* controller)>;

    explicit CommsDialogFactory(QuorContext* context) : DialogFactoryBase(context) {}
    /// Null without "type", without "QuorDeskController" in the context (logged) or for an unknown type.
    QuorConfigPanelBase* CreateDialog(wxWindow* parent, wxVariantHash& params) override;

    /// Registers the maker of a panel type ("ECUCommunicationDialog", "GPSCommunicationDialog").
    static void SetPanelMaker(const wxString& type, PanelMaker maker);

private:
    static std::map<wxString, PanelMaker>& makers();
};

class DialogFactoryManager
{
public:
    DialogFactoryManager() = default;
    virtual ~DialogFactoryManager() = default;
    /// Registers the factory (not owned); an existing name is replaced only when `replace`.
    bool SetFactory(const wxString& name, DialogFactoryBase* factory, bool replace);
    DialogFactoryBase* GetFactory(const wxString& name) const;

private:
    std::map<wxString, DialogFactoryBase*> m_factories;
};
