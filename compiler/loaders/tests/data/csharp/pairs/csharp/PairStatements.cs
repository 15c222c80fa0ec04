namespace PairStatements {
  void Run(Integer N) {
    Integer Total;
    Total = 0;
    if (N > 1)
      Total = 1;
    else
      Total = 2;
    while (Total < 10)
      Total = Total + 1;
    switch (N) {
      case 1:
        Total = 10;
        break;
      case 2, 3..5:
        Total = 20;
        break;
    }
    try {
      Total = 1;
    } finally {
      Total = 2;
    }
    Run(N - 1);
  }
}
