// Anchor of the settings library; the settings files and stores live beside it.
