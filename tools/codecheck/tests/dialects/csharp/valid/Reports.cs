using System;

namespace Reports
{
    public class Tally
    {
        private int total;
        private int largest;
        private string history;

        public Tally()
        {
            total = 0;
            largest = 0;
            history = "";
        }

        public void Add(int value)
        {
            total += value;
            if (value > largest)
            {
                largest = value;
            }
            history = history + "+";
        }

        public int Sum(int count)
        {
            int i;
            int sum;
            sum = 0;
            for (i = 1; i <= count; i++)
            {
                if (i % 2 == 0)
                {
                    continue;
                }
                sum = sum + i;
            }
            while (sum > 1000)
            {
                sum = sum - 1000;
            }
            return sum;
        }

        public string Grade(int score)
        {
            string name;
            name = "unknown";
            switch (score)
            {
                case 1:
                    name = "poor";
                    break;
                case 2:
                    name = "fair";
                    break;
                default:
                    name = "good";
                    break;
            }
            return name;
        }

        public bool Safe(int divisor)
        {
            bool ok;
            ok = true;
            try
            {
                total = total / divisor;
            }
            catch (DivideByZeroException e)
            {
                history = e.Message;
                ok = false;
            }
            return ok;
        }

        public string Log
        {
            get { return history; }
        }
    }
}
