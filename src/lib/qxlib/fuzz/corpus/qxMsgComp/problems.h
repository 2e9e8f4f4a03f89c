#define A 1 /* "[E]%1$s %3$s" */
#define B 1 /* "[Q]x" */
#define C 1 /* "[E]a\0b" */
#define D 0 /* "5.0" */
