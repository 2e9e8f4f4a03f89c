(define (gather n l)
  (if (> n 0) (gather (- n 1) (cons "0123456789" l)) l))
(display (string-length (apply string-append (gather 100000 '())))) (newline)
