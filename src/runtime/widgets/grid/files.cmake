set(COMPONENT_SOURCES
    GridColumn.h GridColumn.cpp
    HeaderLayout.h HeaderLayout.cpp
    DatasetModel.h DatasetModel.cpp
    GridHeaderView.h GridHeaderView.cpp
    PickListDelegate.h PickListDelegate.cpp
    GridFindDialog.h GridFindDialog.cpp
    DBGrid.h DBGrid.cpp)
