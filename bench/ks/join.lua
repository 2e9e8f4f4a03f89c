local pieces = {}
for i = 1, 100000 do pieces[i] = "0123456789" end
local s = table.concat(pieces)
print(#s)
