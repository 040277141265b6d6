quor_fuzz(trigger_rules_xml common data SOURCES dialogs/outputs/TriggerSettingsValidator.cpp
    dialogs/outputs/TriggerSettingsValues.cpp)
