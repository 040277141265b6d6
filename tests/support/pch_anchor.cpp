// Anchor translation unit for the shared precompiled header of the test executables.
