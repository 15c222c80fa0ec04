package shapes;

class Shape {
    protected String name;

    Shape() {
        name = "shape";
    }

    public double area() {
        return 0;
    }

    public String describe() {
        return name;
    }

    public boolean isLarge() {
        return area() > 100;
    }
}

class Rectangle extends Shape {
    private double width;
    private double height;

    Rectangle(double w, double h) {
        name = "rectangle";
        width = w;
        height = h;
    }

    public double area() {
        return width * height;
    }
}

class Counter {
    private int count;
    private long total;
    private char last;

    public void add(int value) {
        int i;
        for (i = 0; i < value; i++) {
            count++;
        }
        total = total + value;
        last = 'x';
        if ((count > 10) && (total > 100)) {
            throw new RuntimeException("too many");
        }
    }

    public int getCount() {
        return count;
    }
}
