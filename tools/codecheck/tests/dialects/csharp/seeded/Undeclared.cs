using System;

namespace Undeclared
{
    public class Greeter
    {
        private string greeting;

        public string Greet(string name)
        {
            greeting = "Hello " + name;
            return greting; // error: misspelt field
        }
    }
}
