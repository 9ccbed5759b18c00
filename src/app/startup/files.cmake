set(COMPONENT_SOURCES Program.h Program.cpp WorkDirChoice.h WorkDirChoice.cpp WorkDirFrm.h WorkDirFrm.cpp
    ServerPassword.h ServerPassword.cpp)
