set(COMPONENT_SOURCES
    DemoCommand.cpp
    DemoData.h DemoData.cpp
    DemoInternal.h
    DemoClassifier.cpp DemoOrganisations.cpp DemoPeople.cpp DemoPlaces.cpp DemoTexts.cpp)
