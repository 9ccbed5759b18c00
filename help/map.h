/* The help context numbers of the program: each leads to the topic of its
   window or control (the [ALIAS] section of talven.hhp names the topics). */
#define IDH_HELP          1000
#define IDH_MAIN_WINDOW   1030
#define IDH_SEARCH        1040
#define IDH_BRANCH_TREE   1050
#define IDH_STORAGE       1060
#define IDH_CHARTS        1070
#define IDH_CARD          1090
#define IDH_CARD_ARCHIVE  1100
#define IDH_CARD_DOCS     1110
#define IDH_CARD_EVENTS   1120
#define IDH_CARD_HISTORY  1130
