using System;

namespace ArgumentCount
{
    public class Meter
    {
        private double reading;

        public void Record(double value, int times)
        {
            reading = value * times;
        }

        public void Twice(double value)
        {
            Record(value); // error: Record takes two values
        }
    }
}
