quor_fuzz(opengl_font fuzzlib_canvas glut wx::gui SOURCES opengl/OpenGLDrawerText.cpp)
