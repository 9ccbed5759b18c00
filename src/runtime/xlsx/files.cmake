set(COMPONENT_SOURCES
    Workbook.h Workbook.cpp
    Worksheet.cpp
    Model.h
    Styles.cpp
    Package.h Package.cpp
    Xml.h Xml.cpp)
