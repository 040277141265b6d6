# Locates the system libraries and wraps them as imported targets.
# wxWidgets comes through wx-config as two targets: wx::base (the headless core: base, xml, net)
# and wx::gui (windows, GL, AUI, HTML, XRC, web view) so that the core never links a window library.

find_program(WX_CONFIG NAMES wx-config REQUIRED)

function(_quor_wx_target name libs)
    execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE _cflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE _libs OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(_cflags UNIX_COMMAND "${_cflags}")
    separate_arguments(_libs UNIX_COMMAND "${_libs}")
    set(_defs "")
    set(_incs "")
    set(_opts "")
    foreach(f IN LISTS _cflags)
        if(f STREQUAL "-DwxUSE_GUI=0")
            # Dropped so that a module using both targets keeps the GUI declarations; the headless
            # modules stay headless by linking wx::base only.
        elseif(f MATCHES "^-D(.*)")
            list(APPEND _defs "${CMAKE_MATCH_1}")
        elseif(f MATCHES "^-I(.*)")
            list(APPEND _incs "${CMAKE_MATCH_1}")
        else()
            list(APPEND _opts "${f}")
        endif()
    endforeach()
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_COMPILE_DEFINITIONS "${_defs}"
        INTERFACE_INCLUDE_DIRECTORIES "${_incs}"
        INTERFACE_COMPILE_OPTIONS "${_opts}"
        INTERFACE_LINK_LIBRARIES "${_libs}")
endfunction()

_quor_wx_target(wx::base "base,xml,net")
_quor_wx_target(wx::gui "base,xml,net,core,adv,aui,html,xrc,gl,webview,propgrid,richtext")

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(SERIALPORT REQUIRED IMPORTED_TARGET libserialport)
pkg_check_modules(WXSQLITE3 REQUIRED IMPORTED_TARGET wxsqlite3-3.2)
# The desktop's keyring (the Secret Service), which holds the proxy password.
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# The accessibility objects of the buttons drawn on canvases (the toolkit under the window library makes
# those of its own widgets with it).
pkg_check_modules(ATK REQUIRED IMPORTED_TARGET atk)
# The toolkit under the window library, for the one place where the program corrects how it lays out a
# window's first show (common/ui/FirstShowSize.cpp).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# The connection the toolkit's accessibility bridge answers the bus on, where a press the program refuses
# is answered as refused (common/ui/AccessibleActions.cpp); the toolkit's own headers bring it.
pkg_check_modules(DBUS REQUIRED IMPORTED_TARGET dbus-1)
# Sound output of the trigger-signal generator: PortAudio with its class binding.
pkg_check_modules(PORTAUDIOCPP REQUIRED IMPORTED_TARGET portaudiocpp portaudio-2.0)

# Drawing: the anti-aliasing engine and its TrueType engine, which ships without a .pc file of its own.
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_library(AGG_FONT_FREETYPE_LIBRARY NAMES aggfontfreetype_pic aggfontfreetype REQUIRED)
add_library(agg::fontfreetype UNKNOWN IMPORTED GLOBAL)
set_target_properties(agg::fontfreetype PROPERTIES
    IMPORTED_LOCATION "${AGG_FONT_FREETYPE_LIBRARY}"
    INTERFACE_LINK_LIBRARIES "PkgConfig::AGG;PkgConfig::FREETYPE")

# OpenGL views (history graph, 3-D table): Mesa's GL and GLU, with FTGL drawing FreeType text in GL.
pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET gl glu)
pkg_check_modules(FTGL REQUIRED IMPORTED_TARGET ftgl)
# freeglut gives the OpenGL drawer its bitmap font and teapot; "glut" joins it with GL, GLU and FTGL.
pkg_check_modules(FREEGLUT REQUIRED IMPORTED_TARGET glut)
add_library(glut INTERFACE IMPORTED GLOBAL)
set_target_properties(glut PROPERTIES
    INTERFACE_LINK_LIBRARIES "PkgConfig::FREEGLUT;PkgConfig::OPENGL;PkgConfig::FTGL")
