quor_fuzz(graphcolors_xml common wx::gui SOURCES triggerlog/ui/TriggerLogSettingsHelper.cpp)
