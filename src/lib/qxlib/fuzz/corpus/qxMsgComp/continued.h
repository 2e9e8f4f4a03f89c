#define A \
  5 /* "[E]%ld \t\101 %*d %.3s" */
// comment
#define B 99999999999 /* "x" */
