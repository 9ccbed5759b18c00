# Exchange with other archival systems: EAC-CPF records and the register as a workbook.
set(COMPONENT_SOURCES
    EacRecord.h EacRecord.cpp
    EacExport.h EacExport.cpp
    RegisterWorkbook.h RegisterWorkbook.cpp
    ImportSheets.h ImportSheets.cpp
    RegisterImport.h RegisterImport.cpp
    ImportState.h EacRead.cpp)
