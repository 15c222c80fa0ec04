package library;

class Book {
    private String title;
    private int pages;
    private boolean lent;

    Book() {
        title = "untitled";
        pages = 0;
        lent = false;
    }

    public void setTitle(String text) {
        if (text == "") {
            throw new IllegalArgumentException("A book needs a title");
        }
        title = text;
    }

    public String getTitle() {
        return title;
    }

    public void addPages(int count) {
        pages += count;
    }

    public boolean isLent() {
        return lent;
    }

    public void lend() {
        lent = true;
    }
}

class Shelf {
    private int books;
    private double width;
    private String names;

    Shelf() {
        books = 0;
        width = 0;
        names = "";
    }

    public void put(Book book, double thickness) {
        books++;
        width = width + thickness;
        names = names + book.getTitle() + ";";
    }

    public int fit(double space) {
        int count;
        double used;
        count = 0;
        used = 0;
        while ((used + 2.5) <= space) {
            used = used + 2.5;
            count++;
        }
        do {
            count--;
        } while (count > 10);
        return count;
    }

    public String safeName(Book book) {
        String answer;
        answer = "";
        try {
            book.setTitle("");
        } catch (IllegalArgumentException e) {
            answer = "refused";
        }
        return answer;
    }
}
