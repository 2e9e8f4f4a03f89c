local piece = ""
for i = 1, 100 do piece = piece .. "0123456789" end
local pieces = {}
for i = 1, 1000 do pieces[#pieces + 1] = piece end
local s = table.concat(pieces)
print(#s)
