package undeclared;

class Greeter {
    private String greeting;

    public String greet(String name) {
        greeting = "Hello " + name;
        return greting; // error: misspelt field
    }
}
