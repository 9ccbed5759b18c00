# Exchange with other archival systems: EAC-CPF authority records.
set(COMPONENT_SOURCES
    EacRecord.h EacRecord.cpp
    EacExport.h EacExport.cpp)
