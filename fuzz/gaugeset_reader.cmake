quor_fuzz(gaugeset_reader fuzzlib_descriptors fuzzlib_canvas data loghistory
          SOURCES widgets/groups/GaugeSetHelper.cpp widgets/groups/GaugeGroupManager.cpp
                  widgets/groups/GaugeCarrierBase.cpp widgets/GroupMember.cpp widgets/QuorControlBase.cpp
                  widgets/WidgetFactory.cpp widgets/QuorWidgetBase.cpp widgets/QuorWidgetBaseEditor.cpp
                  widgets/BackgroundImage.cpp widgets/SizePosDialog.cpp widgets/WindowHelper.cpp
                  widgets/WindowTipper.cpp widgets/PredefinedSymbolHelper.cpp)
