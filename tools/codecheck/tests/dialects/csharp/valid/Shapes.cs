using System;

namespace Shapes
{
    public class Shape
    {
        protected string kind;

        public Shape()
        {
            kind = "shape";
        }

        public virtual double Area()
        {
            return 0;
        }

        public string Kind()
        {
            return kind;
        }
    }

    public class Circle : Shape
    {
        private float radius;

        public Circle()
        {
            kind = "circle";
            radius = 1;
        }

        public void Grow(float by)
        {
            radius = radius * by;
        }

        public override double Area()
        {
            return 3.14159 * radius * radius;
        }
    }

    public class Square : Shape
    {
        private uint side;

        public Square()
        {
            kind = "square";
            side = 2;
        }

        public override double Area()
        {
            return side * side;
        }
    }

    public class Drawing
    {
        private object last;
        private short shapes;
        private decimal cost;

        public Drawing()
        {
            shapes = 0;
            cost = 0;
        }

        public void Place(Shape shape)
        {
            Circle disc;
            last = shape;
            shapes++;
            if (shape is Circle)
            {
                disc = shape as Circle;
                disc.Grow(2);
            }
            cost = cost + 10;
        }

        public int Rounded(double value)
        {
            return (int)value;
        }

        public bool HasLast()
        {
            return last != null;
        }
    }
}
