set(COMPONENT_SOURCES Spreadsheet.h Spreadsheet.cpp ReportSheet.h ReportSheet.cpp)
