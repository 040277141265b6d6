// Anchor of the precompiled header the modules share: the header is built with this file.
