set(COMPONENT_SOURCES
    FieldLink.h FieldLink.cpp
    DataControl.h
    TextInput.h TextInput.cpp
    ButtonIcons.h ButtonIcons.cpp
    DBEdit.h DBEdit.cpp
    DBCheckBox.h DBCheckBox.cpp
    DBCodeCombo.h DBCodeCombo.cpp
    DBComboBox.h DBComboBox.cpp
    DBLookupCombo.h DBLookupCombo.cpp
    DBNumberEdit.h DBNumberEdit.cpp
    DBDateEdit.h DBDateEdit.cpp
    FocusWatch.h FocusWatch.cpp
    SplitterLimit.h SplitterLimit.cpp
    FullTextToolTips.h FullTextToolTips.cpp)
