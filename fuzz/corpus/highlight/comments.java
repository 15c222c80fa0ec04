package demo;
/** not documentation
 in Java */
public class A extends B {
  /*! also a plain comment */
  String s = "esc \" quote";
  int n = 0xFF;
}
