set(COMPONENT_SOURCES
    Workbook.h Workbook.cpp
    Worksheet.cpp WorksheetFormat.cpp PageSetup.cpp
    Model.h
    SheetInternal.h SheetModel.cpp SheetLoad.cpp SheetStream.cpp
    RowHeight.h RowHeight.cpp
    Styles.cpp
    Package.h Package.cpp
    ZipWriter.h ZipWriter.cpp
    Xml.h Xml.cpp)
