/* A library that offers no connection factory. */
int NotAFactory(void) { return 42; }
