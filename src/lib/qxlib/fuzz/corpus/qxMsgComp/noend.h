#define A 1 /* "[E]never ends
