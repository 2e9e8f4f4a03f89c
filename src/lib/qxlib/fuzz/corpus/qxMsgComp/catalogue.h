#define D_M_VERSION 0 /* "1.2.3" */
#define D_T -1 /* "qxlib" */
#define D_V -2 /* "5.0" */
#define D_A 1 /* "[E]%2$s %1$d" */
#define D_B 2 /* "[W]two
lines" */
