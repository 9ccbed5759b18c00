set(COMPONENT_SOURCES
    DialogFont.h DialogFont.cpp
    AddressLists.h AddressLists.cpp
    AddressFormUnit.h AddressFormUnit.cpp)
