# The headless modules (compiled without the window library's declarations) may not include the window
# library's headers. Each of those headers gets a stand-in in the build folder, put before the toolkit's
# own folders on a headless module's include path: including it stops the compile with one message that
# names the module and the rule, instead of the errors deep inside the toolkit's headers that follow from
# a window header compiled without its declarations.

# Window, drawing and application headers of the toolkit's top folder.
set(QUOR_HEADLESS_REFUSED_HEADERS
    aboutdlg accel access activityindicator addremovectrl animate anybutton app appprogress artprov
    bannerwindow bitmap bmpbndl bmpbuttn bmpcbox bookctrl brush busyinfo button calctrl caret checkbox
    checklst choicdlg choice choicebk clipbrd clrpicker cmndata collheaderctrl collpane colordlg colour
    colourdata combo combobox commandlinkbutton compositewin containr control creddlg cshelp ctrlsub cursor
    custombgwin dataobj dataview datectrl dateevt datetimectrl dc dcbuffer dcclient dcgraph dcmemory
    dcmirror dcprint dcps dcscreen dcsvg dialog dirctrl dirdlg display dnd docmdi docview dragimag
    dvrenderers editlbox effects evtloop fdrepdlg filectrl filedlg filedlgcustomize filehistory filepicker
    font fontdata fontdlg fontenum fontpicker fontutil frame gauge gbsizer gdiobj glcanvas graphics grid
    headercol headerctrl helphtml helpwin htmllbox hyperlink icon iconbndl iconloc imagbmp image imaggif
    imagiff imagjpeg imaglist imagpcx imagpng imagpnm imagtga imagtiff imagxpm infobar itemattr joystick
    kbdstate layout laywin listbase listbook listbox listctrl mdi mediactrl menu menuitem metafile minifram
    mousemanager mousestate msgdlg nativewin nonownedwnd notebook notifmsg numdlg odcombo overlay ownerdrw
    palette panel pen peninfobase pickerbase popupwin position print printdlg prntbase progdlg propdlg
    quantize radiobox radiobut rawbmp rearrangectrl region renderer richmsgdlg richtooltip sashwin scrolbar
    scrolwin selstore settings simplebook sizer slider sound spinbutt spinctrl splash splitter srchctrl
    statbmp statbox statline stattext statusbr stockitem systhemectrl taskbar taskbarbutton tbarbase
    textcompleter textctrl textdlg textentry tglbtn timectrl tipdlg tipwin toolbar toolbook tooltip toplevel
    treebase treebook treectrl treelist uiaction valgen validate valnum valtext vidmode vlbox vscroll webview
    webviewarchivehandler webviewfshandler window windowptr withimages wizard wrapsizer wupdlock wx wxhtml)
# The toolkit's folders that hold only window code: every header in them is refused. (The port's folders, gtk
# and generic, also hold what the core's own headers include; their window headers come through the top
# folder's, which are refused.)
set(QUOR_HEADLESS_REFUSED_FOLDERS aui html propgrid ribbon richtext stc xrc)

set(QUOR_HEADLESS_GUARD_DIR ${CMAKE_BINARY_DIR}/headless-guard)

function(_quor_headless_guard_file header)
    file(CONFIGURE OUTPUT ${QUOR_HEADLESS_GUARD_DIR}/refused/${header} CONTENT
         "// Stands in for <${header}> on the include path of a headless module: see cmake/HeadlessGuard.cmake.
#include \"quor_headless_module.h\"
QUOR_HEADLESS_REFUSE(<${header}>)
")
endfunction()

# The stand-ins, written once at configure time.
function(quor_headless_guard_files)
    file(CONFIGURE OUTPUT ${QUOR_HEADLESS_GUARD_DIR}/refused/quor_headless_refuse.h CONTENT
         "// The message a headless module's include of a window header stops the compile with.
#pragma once
#define QUOR_HEADLESS_STRING(text) #text
#define QUOR_HEADLESS_ERROR(text) _Pragma(QUOR_HEADLESS_STRING(GCC error text))
#define QUOR_HEADLESS_MESSAGE(name, header) QUOR_HEADLESS_STRING(module name: a headless module may not include header)
#define QUOR_HEADLESS_EXPAND(name, header) QUOR_HEADLESS_MESSAGE(name, header)
#define QUOR_HEADLESS_REFUSE(header) QUOR_HEADLESS_ERROR(QUOR_HEADLESS_EXPAND(QUOR_HEADLESS_MODULE, header))
")
    foreach(h IN LISTS QUOR_HEADLESS_REFUSED_HEADERS)
        _quor_headless_guard_file(wx/${h}.h)
    endforeach()
    get_target_property(_incs wx::base INTERFACE_INCLUDE_DIRECTORIES)
    foreach(root IN LISTS _incs)
        foreach(folder IN LISTS QUOR_HEADLESS_REFUSED_FOLDERS)
            file(GLOB_RECURSE _found RELATIVE ${root} ${root}/wx/${folder}/*.h)
            foreach(h IN LISTS _found)
                _quor_headless_guard_file(${h})
            endforeach()
        endforeach()
    endforeach()
endfunction()

# Puts the stand-ins before the toolkit's headers on the include path of the headless module `name`.
function(quor_headless_guard name)
    file(CONFIGURE OUTPUT ${QUOR_HEADLESS_GUARD_DIR}/modules/${name}/quor_headless_module.h CONTENT
         "// The headless module whose include path this folder is on.
#pragma once
#define QUOR_HEADLESS_MODULE ${name}
#include \"quor_headless_refuse.h\"
")
    target_include_directories(${name} BEFORE PRIVATE ${QUOR_HEADLESS_GUARD_DIR}/modules/${name}
                                                      ${QUOR_HEADLESS_GUARD_DIR}/refused)
endfunction()

quor_headless_guard_files()
