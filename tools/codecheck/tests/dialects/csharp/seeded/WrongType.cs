using System;

namespace WrongType
{
    public class Counter
    {
        private int count;
        private string label;

        public void Add(int step)
        {
            count = count + step;
            label = "counted";
            count = label; // error: a string is not an int
        }
    }
}
