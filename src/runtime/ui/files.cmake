set(COMPONENT_SOURCES Dialogs.h Dialogs.cpp ErrorDisplay.h ErrorDisplay.cpp HelpContext.h HelpContext.cpp
    ProgressDisplay.h ProgressDisplay.cpp Fonts.h Fonts.cpp Shell.h Shell.cpp Accessible.h Accessible.cpp
    MaskedInputBox.h MaskedInputBox.cpp StatusNote.h StatusNote.cpp)
