using System;

namespace CsLoops
{
    public class Counter
    {
        public int SumOdd(int n)
        {
            int total = 0;
            int i;
            for (i = 0; i < n; i++)
            {
                if (i % 2 == 0)
                    continue;
                total = total + i;
            }
            return total;
        }
    }
}
