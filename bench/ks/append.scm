(define (repeat n s piece)
  (if (> n 0) (repeat (- n 1) (string-append s piece) piece) s))
(define piece (repeat 100 "" "0123456789"))
(display (string-length (repeat 1000 "" piece))) (newline)
