#include "widgets/HotKeyManager.h"

#include <wx/arrimpl.cpp>
#include <wx/event.h>
#include <wx/object.h>

#include <algorithm>
#include <map>

WX_DEFINE_OBJARRAY(HotKeyDescArray);

namespace {

std::map<wxString, std::vector<HotKeyBinding>>& profiles()
{
    static std::map<wxString, std::vector<HotKeyBinding>> registry;
    return registry;
}

const char* namedKey(int code)
{
    switch (code)
    {
    case 8:
        return "Backspace";
    case 9:
        return "Tab";
    case 13:
        return "Enter";
    case 27:
        return "Esc";
    case 32:
        return "Space";
    case 127:
        return "Del";
    case 300:
        return "Start";
    case 305:
        return "Clear";
    case 309:
        return "Menu";
    case 310:
        return "Pause";
    case 311:
        return "CapsLock";
    case 312:
        return "End";
    case 313:
        return "Home";
    case 314:
        return "Left";
    case 315:
        return "Up";
    case 316:
        return "Right";
    case 317:
        return "Down";
    case 318:
        return "Select";
    case 319:
        return "Print";
    case 320:
        return "Executa";
    case 321:
        return "Snapshot";
    case 322:
        return "Insert";
    case 323:
        return "Help";
    case 334:
        return "Multiply";
    case 335:
        return "Add";
    case 336:
        return "Separator";
    case 337:
        return "Substract";
    case 338:
        return "Decimal";
    case 339:
        return "Divide";
    case 364:
        return "NumLock";
    case 365:
        return "Scroll";
    case 366:
        return "PageUp";
    case 367:
        return "PageDown";
    case 368:
        return "NUMPAD_SPACE";
    case 369:
        return "NUMPAD_TAB";
    case 370:
        return "NUMPAD_ENTER";
    case 375:
        return "NUMPAD_HOME";
    case 376:
        return "NUMPAD_LEFT";
    case 377:
        return "NUMPAD_UP";
    case 378:
        return "NUMPAD_RIGHT";
    case 379:
        return "NUMPAD_DOWN";
    case 380:
        return "NUMPAD_PAGEUP";
    case 381:
        return "NUMPAD_PAGEDOWN";
    case 382:
        return "NUMPAD_END";
    case 383:
        return "NUMPAD_BEGIN";
    case 384:
        return "NUMPAD_INSERT";
    case 385:
        return "NUMPAD_DELETE";
    case 386:
        return "NUMPAD_EQUAL";
    case 387:
        return "NUMPAD_MULTIPLY";
    case 388:
        return "NUMPAD_ADD";
    case 389:
        return "NUMPAD_SEPARATOR";
    case 390:
        return "NUMPAD_SUBTRACT";
    case 391:
        return "NUMPAD_DECIMAL";
    case 392:
        return "NUMPAD_DIVIDE";
    default:
        return nullptr;
    }
}

} // namespace

wxString wxHotKeyManager::KeyName(int keyCode)
{
    if (const char* name = namedKey(keyCode))
        return name;
    if (keyCode >= 324 && keyCode <= 333)
        return wxString::Format("NUMPAD%d", keyCode - 324);
    if (keyCode >= 340 && keyCode <= 363)
        return wxString::Format("F%d", keyCode - 339);
    if (keyCode >= 371 && keyCode <= 374)
        return wxString::Format("NUMPAD_F%d", keyCode - 370);
    if (keyCode > 32 && keyCode < 127)
        return wxString(wxUniChar(keyCode));
    return "???";
}

wxString wxHotKeyManager::KeyString(int keyCode, int modifiers)
{
    wxString text;
    auto add = [&text](const wxString& part) {
        if (!text.empty())
            text += "+";
        text += part;
    };
    if (modifiers & wxMOD_CONTROL)
        add("Ctrl");
    if (modifiers & wxMOD_ALT)
        add("Alt");
    if (modifiers & wxMOD_SHIFT)
        add("Shift");
    add(KeyName(keyCode));
    return text;
}

void wxHotKeyManager::RegisterDefaultProfile(const wxString& className,
                                             const std::vector<HotKeyBinding>& events)
{
    profiles()[className] = events;
}

std::vector<HotKeyBinding> wxHotKeyManager::DefaultBindings(const wxString& className)
{
    const auto found = profiles().find(className);
    return found == profiles().end() ? std::vector<HotKeyBinding>() : found->second;
}

wxHotKeyManager::wxHotKeyManager(wxObject* target)
{
    const wxClassInfo* info = target ? target->GetClassInfo() : nullptr;
    load(info ? wxString(info->GetClassName()) : wxString());
}

wxHotKeyManager::wxHotKeyManager(const wxString& className)
{
    load(className);
}

void wxHotKeyManager::load(const wxString& className)
{
    m_className = className;
    const auto found = profiles().find(m_className);
    if (found == profiles().end())
        return;
    for (const HotKeyBinding& b : found->second)
    {
        m_events.push_back(Event{b.symbol, wxString::FromUTF8(b.title)});
        if (b.keyCode != 0)
            m_bindings.push_back(Binding{b.symbol, KeyString(b.keyCode, b.modifiers)});
    }
}

namespace {
// Letters come as their upper-case codes on key-down; a lower-case code is the same key.
int foldLetter(int code)
{
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}
} // namespace

wxString wxHotKeyManager::KeyString(const wxKeyEvent& event)
{
    return KeyString(foldLetter(event.GetKeyCode()), event.GetModifiers());
}

wxString wxHotKeyManager::GetEvent(wxKeyEvent& event, const wxString& ignoredModifiers)
{
    int modifiers = event.GetModifiers();
    if (ignoredModifiers.Contains("Ctrl"))
        modifiers &= ~wxMOD_CONTROL;
    if (ignoredModifiers.Contains("Alt"))
        modifiers &= ~wxMOD_ALT;
    if (ignoredModifiers.Contains("Shift"))
        modifiers &= ~wxMOD_SHIFT;
    const wxString key = KeyString(foldLetter(event.GetKeyCode()), modifiers);
    for (const Binding& b : m_bindings)
        if (b.keyString == key)
            return b.symbol;
    return wxString();
}

wxString wxHotKeyManager::GetHotKeyTitleBySymbol(const wxString& symbol) const
{
    for (const Event& e : m_events)
        if (e.symbol == symbol)
            return e.title;
    return wxString();
}

wxString wxHotKeyManager::GetHotKeyStringBySymbol(const wxString& symbol) const
{
    wxString keys;
    for (const Binding& b : m_bindings)
        if (b.symbol == symbol)
            keys += (keys.empty() ? "" : ", ") + b.keyString;
    return keys;
}

void wxHotKeyManager::GetHotKeyList(HotKeyDescArray& list, wxArrayString* onlySymbols) const
{
    std::vector<HotKeyDesc> rows;
    for (const Binding& b : m_bindings)
        if (!onlySymbols || onlySymbols->Index(b.symbol) != wxNOT_FOUND)
            rows.push_back(HotKeyDesc{GetHotKeyTitleBySymbol(b.symbol), b.keyString});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HotKeyDesc& a, const HotKeyDesc& b) { return a.title < b.title; });
    for (const HotKeyDesc& row : rows)
        list.Add(row);
}
