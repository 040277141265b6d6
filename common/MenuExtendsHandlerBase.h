// The interface of an object that adds its own entries to a context menu built for another object.
#pragma once

class wxMenu;
class wxObject;

class MenuExtendsHandlerBase
{
public:
    virtual ~MenuExtendsHandlerBase() = default;
    /// Adds the implementer's entries to `menu`, which is being built for `object`.
    virtual void ExtendMenu(wxMenu* menu, wxObject* object) = 0;
};
